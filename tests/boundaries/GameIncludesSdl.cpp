// Must not compile: game code may not reach SDL (the window layer's own library).
#include <SDL2/SDL.h>
