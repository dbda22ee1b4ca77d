#pragma once
// One hand of a cards model as rows of small cards, each row headed by a
// caption. Marks the hovered playable card and reports clicks on it.
#include <FL/Fl_Widget.H>

#include <cstddef>

#include "gui/cards_model.h"

class CardsWidget : public Fl_Widget, public CardsModelListener {
public:
    static constexpr int defaultCardSize = 30;

    CardsWidget(int x, int y, int w, int h, CardsModel* model, int hand);
    // Also installs clickCallback when the model is not null.
    CardsWidget(int x, int y, int w, int h, CardsModelWithCallback* model, int hand);
    CardsWidget(int x, int y, int w, int h, std::nullptr_t, int hand);
    ~CardsWidget() override;

    void setModel(CardsModel* model);
    void setModelWithCallback(CardsModelWithCallback* model);
    CardsModel* model() const { return model_; }
    int hand() const { return hand_; }

    bool hasHover() const { return hoveredRow_ != -1; }
    int hoveredRow() const { return hoveredRow_; }
    int hoveredIndex() const { return hoveredIndex_; }
    CardView hoveredCardView() const;

    int cardWidth() const { return cardWidth_; }
    int cardHeight() const { return cardHeight_; }
    // The layout steps by size - 3: sizes of 3 or less throw std::invalid_argument.
    void setCardWidth(int width);
    void setCardHeight(int height);

    int cardsPerLine() const;
    int contentHeight() const;
    int verticalOffset() const;
    // The layout worked backwards, for sizing windows: the narrowest widget
    // that lays out perLine cards a line, and the content height of rows
    // that take this many lines in all.
    static int widthFor(int cardWidth, int perLine);
    static int contentHeightOf(int rows, int lines, int cardHeight);
    static int linesOf(int cards, int perLine);

    // The card drawn under a point relative to the widget; outputs are
    // written only when a card is found. hitTest counts playable cards only.
    bool cardAtPoint(int x, int y, int& row, int& index) const;
    bool hitTest(int x, int y, int& row, int& index) const;

    // Recomputes the hover at the pointer's last position.
    void updateHover();
    static void clickCallback(Fl_Widget* widget, void* data);
    void cardsChanged() override;

protected:
    void draw() override;
    int handle(int event) override;

private:
    void join(CardsModel* model);
    void setHover(int row, int index);
    // Plays the hovered card through the callback; presses handled meanwhile
    // (the calculation runs events) count for nothing.
    void play();
    void updateHoverAt(int x, int y);
    bool locate(int x, int y, int& row, int& index, bool playableOnly) const;

    CardsModel* model_ = nullptr;
    int hoveredRow_ = -1;
    int hoveredIndex_ = -1;
    int hand_;
    unsigned short cardWidth_ = defaultCardSize;
    unsigned short cardHeight_ = defaultCardSize;
    // The press that began the current click was made on the cards shown:
    // not the repeat of a double-click, not queued while the program was busy.
    bool pressCounts_ = false;
    // Shared by every hand: a play in one changes them all.
    static int playsRunning_;
};
