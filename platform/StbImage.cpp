// The one translation unit that holds stb_image's code; everything else includes the header only.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
