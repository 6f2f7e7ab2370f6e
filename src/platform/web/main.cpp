#include "intro.h"

int main()
{
    run_intro();
    return 0;
}
