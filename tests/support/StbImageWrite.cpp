// The tests' one copy of stb_image_write's code: test textures and kept frames are written with it.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
