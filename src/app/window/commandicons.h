#pragma once
// Pictures of the tool bar's commands and the program's own icon, drawn by the program
// (no image files), in the style of the tree's pictures.

#include "actions.h"

#include <QIcon>

namespace runscope {

// The command's picture; a null icon for commands that have none.
QIcon CommandIcon(Act act);
// The program's icon: a graph with two curves, for the main window and its children.
QIcon ProgramIcon();

} // namespace runscope
