#pragma once
// Turns a picture into the webcam's frame layout.
#include <vector>

#include "platform/hresult.h"

class QImage;

namespace quorms {

// Copies the picture into `buffer` as top-down rows of blue, green and red
// bytes without padding. The buffer keeps its storage when the size stays the
// same. A null picture is refused and leaves the buffer alone.
bool CopyBgrRows(const QImage& image, std::vector<BYTE>& buffer);

}  // namespace quorms
