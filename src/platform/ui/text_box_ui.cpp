#include "platform/ui/text_box_ui.h"

namespace ros::text_box {

bool OffersAFormat(const QMimeData* source) { return source && !source->formats().isEmpty(); }

std::unique_ptr<QMimeData> TakenOnce(const QMimeData* source, bool rich)
{
    if (!OffersAFormat(source)) return nullptr;
    auto copy = std::make_unique<QMimeData>();
    if (rich && source->hasHtml()) copy->setHtml(source->html());
    const QString text = source->text();
    if (!text.isNull()) copy->setText(text);
    if (copy->formats().isEmpty()) return nullptr;
    return copy;
}

}  // namespace ros::text_box
