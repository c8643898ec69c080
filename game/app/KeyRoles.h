// Which buttons a key or a pad may press, in one table: the main button of each panel (what Return
// and the pad's A press: continue, got it, to the results, play again, and play in the menu) and the
// pause button of the run with its panel's continue (what P and the pad's Start press). The buttons
// carry their roles from the moment their handler is attached; hosts without keys never ask.
#pragma once

#include <string>

namespace eng::ui {
class Widget;
}

namespace key_roles {

// Gives `widget`, the button `tag` of the layout or scene file `file`, its roles from the table.
void mark(eng::ui::Widget* widget, const std::string& file, int tag);

}  // namespace key_roles
