#pragma once

// stb's image reader and writer, compiled once in StbImpl.cpp.
#include <stb_image.h>
#include <stb_image_write.h>
