#include "gui/panekit/text_wrap.h"

namespace {

class Wrapper {
public:
    Wrapper(int maxWidth, std::size_t maxLines, const TextWidth& width)
        : maxWidth_(maxWidth), maxLines_(maxLines), width_(width) {}

    bool full() const { return out_.lines.size() >= maxLines_; }

    void paragraph(std::string_view text) {
        if (fits(text)) return add(std::string(text));
        std::string line;
        bool lineStarted = false;
        for (std::size_t start = 0; start <= text.size() && !full();) {
            std::size_t end = text.find(' ', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view word = text.substr(start, end - start);
            std::string candidate = lineStarted ? line + ' ' + std::string(word) : std::string(word);
            if (fits(candidate)) {
                line = std::move(candidate);
            } else {
                if (lineStarted) add(std::move(line));
                while (!full() && !fits(word)) {
                    const std::size_t cut = fittingPrefix(word);
                    if (cut >= word.size()) break;  // one character, wider than the limit
                    add(std::string(word.substr(0, cut)));
                    word.remove_prefix(cut);
                }
                line = std::string(word);
            }
            lineStarted = true;
            start = end + 1;
        }
        if (lineStarted) add(std::move(line));
    }

    WrappedText take() { return std::move(out_); }
    void markCut() { out_.cut = true; }

private:
    bool fits(std::string_view piece) const { return width_(piece) <= maxWidth_; }

    void add(std::string line) {
        if (full())
            out_.cut = true;
        else
            out_.lines.push_back(std::move(line));
    }

    // Bytes of the longest start of a word wider than the limit that fits,
    // whole characters, at least one: the search gallops, so a long word
    // costs a few measurements of about a line each.
    std::size_t fittingPrefix(std::string_view word) const {
        auto boundary = [&](std::size_t at) {
            while (at < word.size() && !startsCharacter(word[at])) ++at;
            return at;
        };
        std::size_t good = boundary(1);  // one character, fitting or not
        std::size_t step = 1;
        std::size_t bad = word.size();  // the whole word does not fit
        for (;;) {
            const std::size_t next = boundary(good + step);
            if (next >= bad) break;
            if (!fits(word.substr(0, next))) {
                bad = next;
                break;
            }
            good = next;
            step *= 2;
        }
        while (true) {
            const std::size_t middle = boundary(good + (bad - good) / 2);
            if (middle <= good || middle >= bad) break;
            (fits(word.substr(0, middle)) ? good : bad) = middle;
        }
        // Characters between good and bad may still be single bytes apart.
        for (std::size_t next = boundary(good + 1); next < bad && fits(word.substr(0, next));
             next = boundary(next + 1))
            good = next;
        return good;
    }

    int maxWidth_;
    std::size_t maxLines_;
    const TextWidth& width_;
    WrappedText out_;
};

}  // namespace

WrappedText wrapText(std::string_view text, int maxWidth, std::size_t maxLines,
                     const TextWidth& width) {
    Wrapper wrapper(maxWidth, maxLines, width);
    for (std::size_t start = 0;;) {
        if (wrapper.full()) {
            // A line break that ends the text starts no line of its own.
            if (start < text.size()) wrapper.markCut();
            break;
        }
        const std::size_t end = text.find('\n', start);
        wrapper.paragraph(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return wrapper.take();
}
