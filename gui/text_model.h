#pragma once
// Model of a text in label markup.
#include <string>

#include "gui/tinyslot/tinyslot.h"

class TextModel {
public:
    virtual std::string text() const = 0;
    virtual void notify() { changed.emit(*this); }
    virtual ~TextModel() = default;

    tinyslot::signal<TextModel&> changed;
};

// For texts that are expensive to build: computed once per notification.
class TextModelWithBuffer : public TextModel {
public:
    std::string text() const override { return buffer; }
    void notify() override {
        buffer = computeText();
        changed.emit(*this);
    }
    virtual std::string computeText() = 0;

protected:
    std::string buffer;
};
