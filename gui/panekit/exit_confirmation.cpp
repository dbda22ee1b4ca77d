/*
 * Asks, through the replaceable question handler, whether to exit, and ends the process on Yes.
 */
#include "gui/panekit/exit_confirmation.h"

#include <libintl.h>

#include <cstdlib>

#include "gui/panekit/message_boxes.h"
#include "gui/panekit/translations.h"

int confirmExit() {
    if (askYesNo(dgettext(panekitDomain, "Are you sure you want to exit?"))) std::exit(0);
    return 0;
}
