#pragma once

#include <QImage>

namespace orindel::ui {

// The program's icon: a pair of open scissors, grey blades and black finger rings, on white;
// 32 x 32 pixels in 24-bit colour.
QImage ScissorsIcon();

}  // namespace orindel::ui
