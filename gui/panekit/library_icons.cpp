/*
 * Keeps nine pictures as XPM string arrays and hands out one shared pixmap per name, made the
 * first time it is asked for. A name table links each public name to its picture; libraryIcon
 * scans it with strcmp and caches the pixmap in a static slot at the same index, so later calls
 * with that name return the same pointer.
 */
#include "gui/panekit/library_icons.h"

#include <FL/Fl_Pixmap.H>

#include <cstring>

namespace {

// Pictures are drawn 14 pixels square and shown at the icon size.
constexpr int iconSize = 12;

// Each picture is XPM data: a header giving width, height, colour count and characters per pixel,
// then one line per colour, then the rows. The colour count must equal the colour lines and the
// height the rows.
const char* const newPicture[] = {
    "14 14 3 1",
    "  c None",
    ". c #000000",
    "w c #FFFFFF",
    "  ........    ",
    "  .wwwwww..   ",
    "  .wwwwww.w.  ",
    "  .wwwwww.... ",
    "  .wwwwwwwww. ",
    "  .wwwwwwwww. ",
    "  .wwwwwwwww. ",
    "  .wwwwwwwww. ",
    "  .wwwwwwwww. ",
    "  .wwwwwwwww. ",
    "  .wwwwwwwww. ",
    "  .wwwwwwwww. ",
    "  ........... ",
    "              ",
};

const char* const openPicture[] = {
    "14 14 3 1",
    "  c None",
    ". c #000000",
    "y c #F0D060",
    "              ",
    "              ",
    " ....         ",
    ".yyyy.        ",
    ".yyyyy......  ",
    ".yyyyyyyyyy.  ",
    ".yy.........  ",
    ".y.yyyyyyyyy. ",
    ".y.yyyyyyyyy. ",
    "..yyyyyyyyy.  ",
    "..yyyyyyyyy.  ",
    ".yyyyyyyyy.   ",
    "...........   ",
    "              ",
};

const char* const savePicture[] = {
    "14 14 4 1",
    "  c None",
    ". c #000000",
    "b c #3060C0",
    "w c #FFFFFF",
    "..............",
    ".b.wwwwwwww.b.",
    ".b.wwwwwwww.b.",
    ".b.wwwwwwww.b.",
    ".b.wwwwwwww.b.",
    ".b.wwwwwwww.b.",
    ".bb........bb.",
    ".bbbbbbbbbbbb.",
    ".bb.......bbb.",
    ".bb.ww..w.bbb.",
    ".bb.ww..w.bbb.",
    ".bb.ww..w.bbb.",
    " .........bbb.",
    "  ............",
};

const char* const copyPicture[] = {
    "14 14 3 1",
    "  c None",
    ". c #000000",
    "w c #FFFFFF",
    "......        ",
    ".wwww..       ",
    ".wwww.w.      ",
    ".www......    ",
    ".www.wwww..   ",
    ".www.wwww.w.  ",
    ".www.www..... ",
    ".www.wwwwwww. ",
    ".....wwwwwww. ",
    "    .wwwwwww. ",
    "    .wwwwwww. ",
    "    .wwwwwww. ",
    "    ......... ",
    "              ",
};

const char* const duplicatePicture[] = {
    "14 14 4 1",
    "  c None",
    ". c #000000",
    "b c #3060C0",
    "w c #FFFFFF",
    "  ........    ",
    "  .wwwwww.    ",
    "  .wwwwww.    ",
    "  .wwwwww.    ",
    "  .wwwbwww.   ",
    "  .wwwbwww.   ",
    "  .wbbbbbw.   ",
    "  .wwwbwww.   ",
    "  .wwwbwww.   ",
    "  .wwwwwww.   ",
    "  .wwwwwww.   ",
    "  .........   ",
    "              ",
    "              ",
};

const char* const deletePicture[] = {
    "14 14 2 1",
    "  c None",
    "r c #D02020",
    "              ",
    " rr        rr ",
    " rrr      rrr ",
    "  rrr    rrr  ",
    "   rrr  rrr   ",
    "    rrrrrr    ",
    "     rrrr     ",
    "     rrrr     ",
    "    rrrrrr    ",
    "   rrr  rrr   ",
    "  rrr    rrr  ",
    " rrr      rrr ",
    " rr        rr ",
    "              ",
};

const char* const editPicture[] = {
    "14 14 5 1",
    "  c None",
    ". c #000000",
    "r c #D02020",
    "w c #FFFFFF",
    "y c #F0D060",
    "           .. ",
    "          .rr.",
    "         .yrr.",
    "        .yyy. ",
    "       .yyy.  ",
    "      .yyy.   ",
    "     .yyy.    ",
    "    .yyy.     ",
    "   .yyy.      ",
    "  .yyy.       ",
    " .wyy.        ",
    " .ww.         ",
    " ...          ",
    "              ",
};

const char* const clockPicture[] = {
    "14 14 3 1",
    "  c None",
    ". c #000000",
    "w c #FFFFFF",
    "    ......    ",
    "  ..wwwwww..  ",
    " .wwwww.wwww. ",
    " .wwwww.wwww. ",
    ".wwwwww.wwwww.",
    ".wwwwww.wwwww.",
    ".wwwwww...www.",
    ".wwwwwwwwwwww.",
    ".wwwwwwwwwwww.",
    " .wwwwwwwwww. ",
    " .wwwwwwwwww. ",
    "  ..wwwwww..  ",
    "    ......    ",
    "              ",
};

const char* const helpPicture[] = {
    "14 14 2 1",
    "  c None",
    "b c #3060C0",
    "    bbbbbb    ",
    "   bbbbbbbb   ",
    "  bbb    bbb  ",
    "  bbb    bbb  ",
    "         bbb  ",
    "        bbb   ",
    "      bbbb    ",
    "     bbb      ",
    "     bbb      ",
    "              ",
    "     bbb      ",
    "     bbb      ",
    "              ",
    "              ",
};

// Overrides the size the pixmap takes from its header, so layouts treat every icon as iconSize
// pixels square.
class LibraryIcon : public Fl_Pixmap {
public:
    explicit LibraryIcon(const char* const* picture) : Fl_Pixmap(picture) {
        w(iconSize);
        h(iconSize);
    }
};

// Links a public name to its picture; its position in icons is also the position of its cached
// pixmap.
struct NamedIcon {
    const char* name;
    const char* const* picture;
};

// libraryIcon sizes its cache from this table, so an entry added here gets a slot without further
// change.
const NamedIcon icons[] = {
    {"img_new", newPicture},
    {"img_open", openPicture},
    {"img_save", savePicture},
    {"img_copy", copyPicture},
    {"img_duplicate", duplicatePicture},
    {"img_delete", deletePicture},
    {"img_edit", editPicture},
    {"img_clock", clockPicture},
    {"img_help", helpPicture},
};

}  // namespace

// A linear scan of the nine entries. A null name matches nothing and returns null, as an unknown
// name does.
const Fl_Image* libraryIcon(const char* name) {
    // Zero-initialised slots, filled on demand and never deleted, so a returned pointer stays
    // valid and every caller of one name shares one pixmap.
    static LibraryIcon* made[sizeof icons / sizeof icons[0]] = {};
    for (std::size_t i = 0; i < sizeof icons / sizeof icons[0]; ++i)
        if (name && std::strcmp(icons[i].name, name) == 0) {
            // For example, libraryIcon("img_open") twice builds one pixmap, in slot 1, and returns
            // it both times.
            if (!made[i]) made[i] = new LibraryIcon(icons[i].picture);
            return made[i];
        }
    return nullptr;
}
