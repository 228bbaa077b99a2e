/*
 * Holds the help in force; until setHelp installs one, a do-nothing fallback answers.
 */
#include "Help.h"

namespace {

class NullHelp final : public Help
{
public:
    void show(int) override { }
};

NullHelp g_fallback;
Help* g_instance = nullptr;

} // namespace

Help& help()
{
    return g_instance ? *g_instance : g_fallback;
}

void setHelp(Help* instance)
{
    // Passing null returns help() to the fallback; nothing here deletes the instance.
    g_instance = instance;
}
