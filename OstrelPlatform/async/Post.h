#pragma once
// Posting work to the thread an object lives on (a queued QMetaObject::invokeMethod).
//
//     postTo(player, &Player::engineDidEnd, itemID);          // pointer-to-member, arguments copied
//     postTo(player, [itemID](){ ... });                       // or a functor
//     postToMainThread([] { ... });
//
// The call always goes through the target thread's event queue, even from that thread, so it never
// runs inside the caller. Calls posted to one target from one thread run in posting order. When
// the target is destroyed before the call is delivered, the call is dropped. Methods are never named
// by string.
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <tuple>
#include <type_traits>
#include <utility>

namespace ostrel {

// Runs fn on target's thread, unless target is destroyed first.
template <typename Fn>
requires std::is_invocable_v < std::decay_t<Fn>
& > void postTo(QObject *target, Fn &&fn)
{
    if (target == nullptr)
        return;
    QMetaObject::invokeMethod(target, std::forward<Fn>(fn), Qt::QueuedConnection);
}

// Calls (target->*method)(args...) on target's thread, unless target is destroyed first.
// The arguments are copied (or moved) now and passed by rvalue on delivery.
template <typename Object, typename Target, typename... Params, typename... Args>
requires std::is_base_of_v<QObject, Object> && std::is_base_of_v<Object, Target>
void postTo(Target *target, void (Object::*method)(Params...), Args &&...args)
{
    if (target == nullptr)
        return;
    Object *object = target;
    QMetaObject::invokeMethod(
        object,
        [object, method, saved = std::make_tuple(std::decay_t<Args>(std::forward<Args>(args))...)]() mutable {
            std::apply([object, method](auto &&...values) { (object->*method)(std::move(values)...); },
                       std::move(saved));
        },
        Qt::QueuedConnection);
}

// Runs fn on the main (GUI) thread. Requires a QCoreApplication.
template <typename Fn>
void postToMainThread(Fn &&fn)
{
    postTo(QCoreApplication::instance(), std::forward<Fn>(fn));
}

} // namespace ostrel
