// The windows beside the publishing dialog that the site run opens: the
// stored-period window, and the staffing and operation-settings windows
// whose screens become pictures of the site.
#pragma once

namespace ros {

void InstallPublishingPeers();

}  // namespace ros
