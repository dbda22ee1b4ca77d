#pragma once
// Binds a widget to a model's `changed` signal so that every emission
// redraws the widget. Holds the model pointer (not owned) and the handle.
#include <FL/Fl_Widget.H>

#include "gui/tinyslot/tinyslot.h"

template <class Model, class Arg>
class ViewBinding {
public:
    using handle_type = tinyslot::connection<Arg>;

    explicit ViewBinding(Fl_Widget* view) : view_(view) {}
    ViewBinding(const ViewBinding&) = delete;
    ViewBinding& operator=(const ViewBinding&) = delete;
    ~ViewBinding() {
        leave();
        handle_.release();
    }

    void bind(Model* next) {
        if (next == model_) return;
        leave();
        model_ = next;
        if (!model_) return;  // the old handle stays until the next binding
        using redraw_type = void (Fl_Widget::*)();
        auto* redraw = new tinyslot::connection_mem<Fl_Widget, redraw_type>(
            view_, static_cast<redraw_type>(&Fl_Widget::redraw));
        handle_ = model_->changed.connect(new tinyslot::connection_ign1<Arg>(redraw));
    }

    Model* model() const { return model_; }
    const handle_type& connection() const { return handle_; }

private:
    void leave() {
        if (!model_) return;
        handle_type copy(handle_);
        model_->changed.disconnect(copy);
        copy.release();
    }

    Fl_Widget* view_;
    Model* model_ = nullptr;
    handle_type handle_;
};
