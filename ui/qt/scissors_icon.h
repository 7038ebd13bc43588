#pragma once

#include <QImage>

namespace orindel::ui {

// The program's icon: a pair of open scissors, grey blades and black finger rings, on white;
// `size` x `size` pixels in 24-bit colour. The drawing is laid out on a 32-pixel grid and scaled
// to the size asked for, so that every size shows the same picture.
QImage ScissorsIcon(int size = 32);

}  // namespace orindel::ui
