// The loaded model under second names: one the header declares, one of this
// file's own, one made from another; functions that read through them.
#include "model/second_name.h"

namespace ros {

const RosterModel& loaded = gModel;

namespace {
const RosterModel* const model = &loaded;
}  // namespace

int KindCount() { return loaded.Type_Cnt; }
int MemberCount() { return model->Mem_Cnt; }

}  // namespace ros
