#include "common/shared_memory.h"

#include "common/state.h"
#include "common/logs.h"

#include <QSharedMemory>

#include <cstring>
#include <map>
#include <memory>

namespace ros {

namespace {

std::map<QString, std::unique_ptr<QSharedMemory>>& blocks()
{
    static std::map<QString, std::unique_ptr<QSharedMemory>> b;
    return b;
}

QSharedMemory* attached(const QString& name, bool create)
{
    auto& all = blocks();
    const auto it = all.find(name);
    if (it != all.end()) return it->second.get();
    auto mem = std::make_unique<QSharedMemory>(QStringLiteral("rostario_") + name);
    if (!mem->attach()) {
        if (!create || !mem->create(kSharedBlockSize)) return nullptr;
        mem->lock();
        std::memset(mem->data(), 0, size_t(mem->size()));
        mem->unlock();
    }
    return all.emplace(name, std::move(mem)).first->second.get();
}

}  // namespace

bool OpenOrCreateSharedMemory(const QString& name) { return attached(name, true) != nullptr; }

void* MapSharedView(const QString& name)
{
    QSharedMemory* m = attached(name, true);
    return m ? m->data() : nullptr;
}

bool WriteSharedString(const QString& name, const QString& text)
{
    if (!gPaths.Db_Password.isEmpty() && text.contains(gPaths.Db_Password)) {
        LogOut(QStringLiteral("WriteSharedString: '%1' にパスワードは書きません").arg(name));
        return false;
    }
    QSharedMemory* m = attached(name, true);
    if (!m) return false;
    const int room = std::min<int>(int(m->size()), kSharedBlockSize) - 1;
    QString t = text;
    QByteArray bytes = t.toUtf8();
    while (bytes.size() > room) {
        t.chop(1);
        bytes = t.toUtf8();
    }
    m->lock();
    std::memcpy(m->data(), bytes.constData(), size_t(bytes.size()));
    static_cast<char*>(m->data())[bytes.size()] = '\0';
    m->unlock();
    return true;
}

QString ReadSharedString(const QString& name, int maxLength)
{
    QSharedMemory* m = attached(name, false);
    if (!m || maxLength <= 0) return QString();
    const int n = std::min({maxLength, int(m->size()), kSharedBlockSize});
    m->lock();
    const char* p = static_cast<const char*>(m->constData());
    const QByteArray bytes(p, qsizetype(::strnlen(p, size_t(n))));
    m->unlock();
    return QString::fromUtf8(bytes).left(maxLength);
}

void ReleaseSharedBlocks() { blocks().clear(); }

}  // namespace ros
