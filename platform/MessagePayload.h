// Values handed along with a window message by id. The sender lends a value
// for as long as the message is handled, and the message carries the loan's
// id in place of an address; the receiver gets the value back only as the
// type it was lent as: another type, an ended loan or a plain number give
// null, never a cast.
#pragma once

#include <QObject>
#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "platform/PWindow.h"

namespace message_payload {

// The loan's id; ids are never reused, so a stale id finds nothing.
intptr_t Lend(std::any ref);
void Return(intptr_t id);
// The lent reference (an any holding a T*), or null.
const std::any* Find(intptr_t id);
// Runs deliver from the event loop unless the target has gone first.
bool PostDelivery(QWidget* target, std::function<void(PWindow&)> deliver);

} // namespace message_payload

// A value lent to the messages sent while this lives.
template <class T>
class LentPayload {
public:
    explicit LentPayload(T& value) : id_(message_payload::Lend(std::any(&value))) {}
    ~LentPayload() { message_payload::Return(id_); }
    LentPayload(const LentPayload&) = delete;
    LentPayload& operator=(const LentPayload&) = delete;

    // The id a message carries in its wParam or lParam.
    intptr_t Id() const { return id_; }
    uintptr_t WordId() const { return static_cast<uintptr_t>(id_); }

private:
    intptr_t id_;
};

// The value lent under id, as T (a const T also finds a value lent as T);
// null when id names no loan or a value of another type.
template <class T>
T* MessagePayload(intptr_t id)
{
    const std::any* ref = message_payload::Find(id);
    if (!ref)
        return nullptr;
    if (T* const* p = std::any_cast<T*>(ref))
        return *p;
    if constexpr (std::is_const_v<T>) {
        if (std::remove_const_t<T>* const* p = std::any_cast<std::remove_const_t<T>*>(ref))
            return *p;
    }
    return nullptr;
}

template <class T>
T* MessagePayload(uintptr_t id)
{
    return MessagePayload<T>(static_cast<intptr_t>(id));
}

// A control names itself in the messages it sends to its owner as a QObject,
// the type its owners read it back as.
template <class C>
QObject& AsSender(C& control)
{
    return control;
}

// Sends msg with value lent in its lParam.
template <class T>
intptr_t SendPayloadTo(QWidget* target, unsigned msg, uintptr_t wParam, T& value)
{
    LentPayload<T> lent(value);
    return SendMessageTo(target, msg, wParam, lent.Id());
}

// Posts msg with a copy of value that the message owns, lent in its lParam
// while it is handled; dropped with the copy when the target goes first.
template <class T>
bool PostPayloadTo(QWidget* target, unsigned msg, uintptr_t wParam, T value)
{
    return message_payload::PostDelivery(target, [msg, wParam, v = std::move(value)](PWindow& w) mutable {
        LentPayload<T> lent(v);
        w.HandleMessage(msg, wParam, lent.Id());
    });
}

// Text messages lend their text as a std::string: the text of such a
// message, or null (no text sent, or no text message).
const char* MessageText(intptr_t lParam);
// Sends msg with a copy of text lent in its lParam (null: lParam 0).
intptr_t SendTextMessageTo(QWidget* target, unsigned msg, uintptr_t wParam, const char* text);
