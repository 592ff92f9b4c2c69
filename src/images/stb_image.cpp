// SPDX-License-Identifier: LGPL-2.1-or-later
// The image decoder's implementation, compiled once for the library. Its
// functions keep the library's hidden visibility: hosts see none of them.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
