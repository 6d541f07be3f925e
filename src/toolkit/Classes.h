#pragma once
// Classes and components: the object model every part of the toolkit and the program builds on.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// The class name as it reads in messages ("TShadow").
std::string ClassNameOf(const TObject& object);

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A small set over an enumeration with at most 32 members, for shift states, font styles and the
// like.
template <class E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> members)
    {
        for (E member : members)
            bits_ |= Bit(member);
    }
    constexpr bool Contains(E member) const { return (bits_ & Bit(member)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr TSet& Include(E member)
    {
        bits_ |= Bit(member);
        return *this;
    }
    constexpr TSet& Exclude(E member)
    {
        bits_ &= ~Bit(member);
        return *this;
    }
    constexpr bool operator==(const TSet&) const = default;

private:
    static constexpr std::uint32_t Bit(E member)
    {
        return std::uint32_t{1} << static_cast<int>(member);
    }
    std::uint32_t bits_ = 0;
};

class TPersistent : public TObject {
public:
    // Copies the source's values into this object. The base rejects every source with the
    // assignment error; classes override it for the sources they understand.
    virtual void Assign(TPersistent* Source);

protected:
    [[noreturn]] void AssignError(TPersistent* Source);
};

enum class TComponentStateFlag { Loading, Destroying, Designing };
using TComponentState = TSet<TComponentStateFlag>;

enum TOperation { opInsert, opRemove };

// A component has an owner that destroys it, and may ask other components to tell it when they go.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string Name) { name_ = std::move(Name); }

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int Index) const { return components_.at(static_cast<size_t>(Index)); }

    TComponentState ComponentState() const { return state_; }
    bool IsLoading() const { return state_.Contains(TComponentStateFlag::Loading); }
    bool IsDestroying() const { return state_.Contains(TComponentStateFlag::Destroying); }
    bool IsDesigning() const { return state_.Contains(TComponentStateFlag::Designing); }

    // Registers both ways: each of the two is told when the other is destroyed.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);

    // Called before a stored layout is applied to a component created by a loading owner.
    virtual void ReadState();
    // Called once the layout has been applied; ends the loading state.
    virtual void Loaded();

protected:
    virtual void Notification(TComponent* AComponent, TOperation Operation);

    void SetLoadingState() { state_.Include(TComponentStateFlag::Loading); }
    void SetDesigning(bool Value);

    // Runs the first steps of destruction once: marks this component and the components it owns as
    // destroying, tells every registered component, then destroys the owned components, last
    // created first. Classes whose own clean-up needs the owned components gone call it first in
    // their destructor; the base destructor calls it otherwise.
    void BeforeDestruction();

private:
    void MarkDestroying();
    void RemoveNotification(TComponent* AComponent);

    TComponent* owner_ = nullptr;
    std::string name_;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    TComponentState state_;
    bool tornDown_ = false;
};
