/*
 * Tells the page which keys end the intro, then runs it.
 */
#include "core/scene/intro.h"
#include "host/key_rule.h"
#include "web_page.h"

int main()
{
    page_set_character_keys(character_key_codes());
    run_intro();
    return 0;
}
