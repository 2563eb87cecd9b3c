#!/bin/sh
# Pictures of the composition, clock, options, clearing and constructor windows, of the
# lines-and-groups editor with each panel, of the system-wide and time settings editors and of
# the report window, of the all-trunks grid, the program-number editor and the cross-connection, of the intercom,
# loudspeaker-channel and direction-table editors, of the conference, redirect and system-phone key editors,
# of the three phone-book editors,
# taken under Xvfb with the real X11 platform.
#   scripts/screenshots-forms.sh [build folder] [picture folder]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
shots=${2:-"$build/screenshots"}
mkdir -p "$shots"
cmake --build "$build" --target small_forms_uitest al_group_form_uitest all_sys_form_uitest time_setting_form_uitest config_report_form_uitest all_sl_form_uitest prg_num_form_uitest cross_alsl_form_uitest domofon_form_uitest naveden_form_uitest conf_form_uitest new_redirect_form_uitest sta_button_form_uitest book_forms_uitest
for program in small_forms_uitest al_group_form_uitest all_sys_form_uitest time_setting_form_uitest config_report_form_uitest all_sl_form_uitest prg_num_form_uitest cross_alsl_form_uitest domofon_form_uitest naveden_form_uitest conf_form_uitest new_redirect_form_uitest sta_button_form_uitest book_forms_uitest; do
    STANSET_FORM_SHOTS="$shots" QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 1280x1024x24" "$build/$program" screenshots
done
ls "$shots"/*.png
