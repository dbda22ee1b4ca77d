#pragma once
// Watches for the real message boxes while they run, as a user sees them:
// each box's text and size are noted, then the box is answered with a key
// the way FLTK dispatches one.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "key_press.h"

class BoxWatch {
public:
    struct Seen {
        std::string label;  // as FLTK draws it: every "@" doubled
        int w, h;
    };

    // key: FL_Enter or FL_Escape; each box stays open for at least `open`.
    explicit BoxWatch(int key = FL_Enter, std::chrono::milliseconds open = std::chrono::milliseconds(0))
        : key_(key), open_(open) {
        Fl::add_timeout(lookEvery, look, this);
    }
    ~BoxWatch() { Fl::remove_timeout(look, this); }
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;

    std::vector<Seen> seen;

    // The boxes' texts, "@" shown once as the user reads it.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Seen& s : seen) {
            std::string text;
            for (std::size_t i = 0; i < s.label.size(); ++i) {
                text += s.label[i];
                if (s.label[i] == '@' && i + 1 < s.label.size() && s.label[i + 1] == '@') ++i;
            }
            out.push_back(text);
        }
        return out;
    }

private:
    static constexpr double lookEvery = 0.02;

    // A message box: a modal window with a button that Enter presses.
    static Fl_Window* openBox() {
        Fl_Window* box = Fl::modal();
        if (!box) return nullptr;
        for (int i = 0; i < box->children(); ++i)
            if (dynamic_cast<Fl_Return_Button*>(box->child(i))) return box;
        return nullptr;
    }

    // The text: the one label that belongs to no button and is no icon.
    static std::string textOf(const Fl_Window& box) {
        for (int i = 0; i < box.children(); ++i) {
            const Fl_Widget* w = box.child(i);
            if (!dynamic_cast<const Fl_Button*>(w) && w->label() && std::strlen(w->label()) > 1)
                return w->label();
        }
        return std::string();
    }

    static void look(void* data) {
        auto* self = static_cast<BoxWatch*>(data);
        Fl::repeat_timeout(lookEvery, look, data);
        Fl_Window* box = openBox();
        if (!box) return;
        const auto now = std::chrono::steady_clock::now();
        if (!self->current_) {
            self->current_ = box;
            self->since_ = now;
            self->seen.push_back({textOf(*box), box->w(), box->h()});
        }
        if (now - self->since_ < self->open_) return;
        self->current_ = nullptr;  // a later box may stand at the same address
        pressKey(box, self->key_, self->key_ == FL_Escape ? "\033" : "\r");
    }

    int key_;
    std::chrono::milliseconds open_;
    Fl_Window* current_ = nullptr;
    std::chrono::steady_clock::time_point since_;
};
