#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace ostrel {

// One running copy per machine: the first process to take the name holds it until it ends
// (the lock dies with its process, so a crash never leaves it taken). A later start asks the
// holder to show itself and ends.
class SingleInstance final : public QObject {
public:
    enum class Role {
        First,     // holds the name
        Second,    // another process holds it; the request has been sent
        Unguarded, // the lock could not be made: run without a guard
    };

    // `onRestore` runs on the main loop of the first instance for every request that comes
    // from the same user; requests of other users are ignored.
    SingleInstance(const QString& name, std::function<void()> onRestore);
    ~SingleInstance() override;

    Role GetRole() const { return FRole; }

private:
    void AcceptRequests();

    Role FRole = Role::Unguarded;
    int FSocket = -1;
    std::unique_ptr<QSocketNotifier> FNotifier;
    std::function<void()> FOnRestore;
};

} // namespace ostrel
