#pragma once

#include "platform/files.h"
#include "platform/guard_folder.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace ostrel {

// One running copy per user: the first process to lock `name` in the user's private folder
// holds it until it ends (the lock dies with its process, so a crash never leaves it taken).
// Other users cannot reach the folder, so they can neither take the guard nor signal it. A
// later start asks the holder to show itself and ends. Each side names itself to the other
// (the window: its settings file), so both can say which copy turned which away.
class SingleInstance final : public QObject {
public:
    enum class Role {
        First,     // holds the guard
        Second,    // another process holds it; the request has been sent
        Unguarded, // the guard could not be taken: run without one (Problem() says why)
    };

    // Given the name the later start gave of itself (empty from one that gave none).
    using RestoreHandler = std::function<void(const QString& requester)>;

    // `folder` must be private to the user (PrivateRuntimeFolder). With `onRestore` set, the
    // first instance runs it on its main loop for every request that comes from the same user.
    // `self` is what this copy tells the other: the holder's name for a later start, or the
    // later start's name in its request.
    SingleInstance(const QString& folder, const QString& name, RestoreHandler onRestore,
                   const QString& self = {});
    // In the chosen folder; without one, unguarded for the reason the choice gave.
    SingleInstance(const GuardFolder& folder, const QString& name, RestoreHandler onRestore,
                   const QString& self = {});
    ~SingleInstance() override;

    Role GetRole() const { return FRole; }
    // For the second start: what the holder named itself; empty when it has not (yet) done so.
    const QString& Holder() const { return FHolder; }
    // Why there is no guard, or why the first instance cannot hear a later start; empty when
    // everything is in place.
    QString Problem() const { return FProblem; }
    // What a run without the guard says of it.
    QString UnguardedText() const;

private:
    void Listen();
    void AcceptRequests();

    Role FRole = Role::Unguarded;
    QString FProblem;
    QString FHolder;
    QString FSocketPath;
    FileHandle FLock;
    FileHandle FSocket;
    std::unique_ptr<QSocketNotifier> FNotifier;
    RestoreHandler FOnRestore;
};

} // namespace ostrel
