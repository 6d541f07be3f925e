/*
 * Implements component ownership and the notices components give each other when one goes away.
 * Insertion and removal are announced through Notification, which travels down the ownership tree.
 * BeforeDestruction tells the registered components first and then deletes the owned ones, after
 * which the destructor takes the component out of its own owner. Readable class names and the
 * default refusal to assign are here too.
 */
#include "toolkit/Classes.h"

#include "toolkit/SysUtils.h"

#include <algorithm>
#include <typeinfo>

#if defined(__GNUG__)
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#endif

std::string ClassNameOf(const TObject& object)
{
    const char* raw = typeid(object).name();
#if defined(__GNUG__)
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free. If it fails, the raw name
    // is returned.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    if (status == 0 && demangled)
        return demangled.get();
    return raw;
#else
    std::string_view name(raw);
    for (std::string_view prefix : {"class ", "struct "})
        if (name.starts_with(prefix))
            name.remove_prefix(prefix.size());
    return std::string(name);
#endif
}

void TPersistent::Assign(TPersistent* Source)
{
    AssignError(Source);
}

void TPersistent::AssignError(TPersistent* Source)
{
    const std::string source = Source ? ClassNameOf(*Source) : std::string("nil");
    throw EConvertError("Cannot assign a " + source + " to a " + ClassNameOf(*this));
}

TComponent::TComponent(TComponent* AOwner)
{
    if (AOwner) {
        // The states are copied before the insertion, so the owner's Notification already sees
        // them. At that point only the TComponent part of the new object is built.
        if (AOwner->IsLoading())
            SetLoadingState();
        if (AOwner->IsDesigning())
            SetDesigning(true);
        AOwner->InsertComponent(this);
    }
}

TComponent::~TComponent()
{
    BeforeDestruction();
    if (owner_)
        owner_->RemoveComponent(this);
}

void TComponent::MarkDestroying()
{
    state_.Include(TComponentStateFlag::Destroying);
    for (TComponent* component : components_)
        component->MarkDestroying();
}

void TComponent::BeforeDestruction()
{
    // A derived destructor may have run this already; the base destructor's call then does
    // nothing.
    if (tornDown_)
        return;
    tornDown_ = true;
    MarkDestroying();
    // Each entry is popped, and its counterpart dropped, before the call, so neither side is told
    // twice. The list is read afresh each round because a handler may change it.
    while (!freeNotifies_.empty()) {
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        other->RemoveNotification(this);
        other->Notification(this, opRemove);
    }
    while (!components_.empty()) {
        TComponent* component = components_.back();
        // Removing it first clears its owner, so its destructor does not come back to this list.
        RemoveComponent(component);
        delete component;
    }
}

void TComponent::RemoveNotification(TComponent* AComponent)
{
    std::erase(freeNotifies_, AComponent);
}

void TComponent::FreeNotification(TComponent* AComponent)
{
    if (!AComponent || AComponent == this)
        return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent) == freeNotifies_.end())
        freeNotifies_.push_back(AComponent);
    if (std::find(AComponent->freeNotifies_.begin(), AComponent->freeNotifies_.end(), this) ==
        AComponent->freeNotifies_.end())
        AComponent->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent)
{
    if (!AComponent)
        return;
    RemoveNotification(AComponent);
    AComponent->RemoveNotification(this);
}

void TComponent::InsertComponent(TComponent* AComponent)
{
    if (AComponent->owner_)
        AComponent->owner_->RemoveComponent(AComponent);
    components_.push_back(AComponent);
    AComponent->owner_ = this;
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent)
{
    Notification(AComponent, opRemove);
    std::erase(components_, AComponent);
    AComponent->owner_ = nullptr;
}

void TComponent::ReadState() {}

void TComponent::Loaded()
{
    state_.Exclude(TComponentStateFlag::Loading);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation)
{
    // Drops the registrations on both sides. An override that does not call this version keeps the
    // notice from the components it owns.
    if (Operation == opRemove && AComponent)
        RemoveFreeNotification(AComponent);
    // Siblings hear of each other's removal through their owner, as with a free notification.
    for (size_t i = components_.size(); i-- > 0;)
        if (components_[i] != AComponent)
            components_[i]->Notification(AComponent, Operation);
}

void TComponent::SetDesigning(bool Value)
{
    if (Value)
        state_.Include(TComponentStateFlag::Designing);
    else
        state_.Exclude(TComponentStateFlag::Designing);
}
