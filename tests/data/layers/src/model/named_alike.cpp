// A function with a name of its own that second_name.cpp's file-local second
// name has too: it reads nothing of the loaded model.
#include "model/second_name.h"

namespace ros {

int SheetCount()
{
    const int model = 3;
    return model;
}

}  // namespace ros
