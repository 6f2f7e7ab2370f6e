// Included for its main(): on some systems SDL wraps the program's entry.
#include <SDL.h>

#include "intro.h"

int main(int, char*[])
{
    run_intro();
    return 0;
}
