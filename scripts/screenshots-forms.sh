#!/bin/sh
# Pictures of every window on a KVT700-1 and an RD16 sample, taken under Xvfb with the real
# X11 platform: the main window with its panels, start-up dialog, menu and about boxes (in
# main-KVT700-1/ and main-RD16/), then each editor with its panels and pages, the report,
# composition, clock, options, clearing and constructor windows, the window before a write
# and the backups window.
#   scripts/screenshots-forms.sh [build folder] [picture folder]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
shots=${2:-"$build/screenshots"}
mkdir -p "$shots"
programs="small_forms_uitest main_form_uitest al_group_form_uitest all_sys_form_uitest time_setting_form_uitest config_report_form_uitest all_sl_form_uitest prg_num_form_uitest cross_alsl_form_uitest domofon_form_uitest naveden_form_uitest conf_form_uitest new_redirect_form_uitest sta_button_form_uitest book_forms_uitest copy_settings_form_uitest"
# shellcheck disable=SC2086
cmake --build "$build" --target stanset stanset-sim $programs
for model in KVT700-1 RD16; do
    BUILD_DIR="$build" bash "$here/scripts/screenshots.sh" "$shots/main-$model" --model "$model" >/dev/null
done
for program in $programs; do
    STANSET_FORM_SHOTS="$shots" QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 1280x1024x24" "$build/$program" screenshots
done
ls "$shots"/*.png "$shots"/main-*/*.png
