// An editor window shown on a loaded sample, its messages recorded instead of shown.
#pragma once

#include "support/recording_ui.h"

namespace stanset::testing {

template <typename Form>
struct FormWindow {
    template <typename Sample>
    explicit FormWindow(Sample& s) : form(s.engine.get(), s.data) {
        form.SetInteraction(&ui);
        form.show();
    }
    ~FormWindow() { form.close(); }
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    Form form;
    RecordingUI ui;
};

}  // namespace stanset::testing
