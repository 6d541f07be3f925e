#pragma once
// Picture classes by file extension.

#include "toolkit/Graphics.h"

#include <memory>
#include <string>

// An empty picture object of the kind the file's extension names: JPEG for ".jpg" and ".jpeg",
// bitmap for ".bmp", in any letter case; null for any other extension.
std::unique_ptr<TGraphic> NewGraphicForFile(const std::string& FileName);
