// The one translation unit that holds stb_vorbis's code; everything else includes the header only.
#include <stb_vorbis.h>
