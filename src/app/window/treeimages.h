#pragma once
// The pictures of the image list, by index. Drawn by the program (no image files), each role
// in its own shape and colour.

#include <QIcon>

namespace runscope {

QIcon TreeImage(int index);

} // namespace runscope
