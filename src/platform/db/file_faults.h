// The engine's files, watched for faults of the disk: a thin layer over the
// engine's default file layer notes, for this thread, the last read, write,
// sync, truncation, open or removal of a database file or journal that the
// system refused. The engine does not pass every such failure on (a rekey
// reports success for pages it could not write), so the connection asks
// here what went wrong. Internal to the database layer.
#pragma once

namespace ros::db::detail {

// Put the layer over the default file layer of the engine, once (later
// calls do nothing). Files opened before keep their layer.
void WatchFileFaults();

// The engine's result code of the last fault noted in this thread since
// the previous call (0: none); it is then forgotten.
int TakeFileFault();

}  // namespace ros::db::detail
