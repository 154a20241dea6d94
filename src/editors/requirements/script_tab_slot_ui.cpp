/*
 * Keeps the installed script-tab factory in one function-local static, created on first use and
 * shared by setter and getter.
 */
#include "editors/requirements/script_tab_slot_ui.h"

namespace ros {

namespace {
ScriptTabFactory& factoryStore()
{
    static ScriptTabFactory f;
    return f;
}
}  // namespace

void SetScriptTabFactory(ScriptTabFactory factory) { factoryStore() = std::move(factory); }

const ScriptTabFactory& GetScriptTabFactory() { return factoryStore(); }

}  // namespace ros
