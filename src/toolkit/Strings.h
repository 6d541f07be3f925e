#pragma once
// String lists: texts with an object attached to each, batched updates and a change notification.

#include "toolkit/Classes.h"
#include "toolkit/SysUtils.h"

#include <string>
#include <string_view>
#include <vector>

// The locale's case-insensitive comparison of texts: negative, zero or positive.
int AnsiCompareText(std::string_view A, std::string_view B);

class TStrings : public TPersistent {
public:
    virtual int Count() const = 0;
    virtual const std::string& Strings(int Index) const = 0;
    virtual TObject* Objects(int Index) const = 0;
    virtual void PutObject(int Index, TObject* AObject) = 0;
    virtual void InsertObject(int Index, std::string_view S, TObject* AObject) = 0;
    virtual void Delete(int Index) = 0;
    virtual void Clear() = 0;

    int Add(std::string_view S) { return AddObject(S, nullptr); }
    int AddObject(std::string_view S, TObject* AObject);
    void Insert(int Index, std::string_view S) { InsertObject(Index, S, nullptr); }
    // The first index whose text equals S, case-insensitively; -1 if none.
    int IndexOf(std::string_view S) const;
    // Same texts in the same order (objects are not compared).
    bool Equals(const TStrings& Other) const;

    // Updates between these two calls are announced once, at the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // Copies the texts and objects of another string list.
    void Assign(TPersistent* Source) override;

    TNotifyEvent OnChange;

protected:
    // Called after every change while no update is open.
    virtual void Changed();
    // Called as the first update opens (true) and the last one closes (false).
    virtual void SetUpdateState(bool) {}
    // Throws EStringListError for an index outside 0..Limit-1.
    void CheckIndex(int Index, int Limit) const;

private:
    int updateCount_ = 0;
    bool changedWhileUpdating_ = false;
};

// Raised for an index outside a string list.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};

class TStringList : public TStrings {
public:
    int Count() const override { return static_cast<int>(items_.size()); }
    const std::string& Strings(int Index) const override;
    TObject* Objects(int Index) const override;
    void PutObject(int Index, TObject* AObject) override;
    void InsertObject(int Index, std::string_view S, TObject* AObject) override;
    void Delete(int Index) override;
    void Clear() override;

private:
    struct Item {
        std::string text;
        TObject* object;
    };
    std::vector<Item> items_;
};
