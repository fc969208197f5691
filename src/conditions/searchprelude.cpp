#include "searchprelude.h"

namespace conditions {

ConditionSearchPrelude PrepareConditionSearch(const ConditionSettings& settings, const search::PastDraws& pastDraws)
{
    ConditionSearchPrelude p;
    p.script = BuildConditionScript(settings);
    p.request = ConditionSearchRequest(settings, p.script.lines, pastDraws);
    p.request.groups = p.script.groups;
    return p;
}

} // namespace conditions
