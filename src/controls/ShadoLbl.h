#pragma once
// The shadow label: a label that paints a highlight copy and a shadow copy of its text behind it,
// so that the text reads on any picture.

#include "controls/logic/Gradation.h"
#include "toolkit/StdCtrls.h"

#include <cstdint>
#include <memory>
#include <string>

class TBitmap;

enum TEllipsis : std::uint8_t { elNone, elEnd, elPath };
enum TTextGradation : std::uint8_t { tgNone, tg2Colors, tg3Colors };

// The red, green and blue bytes of a colour, system colours looked up now.
Rgb SplitRGB(TColor Color);

// One copy of the text: whether it is drawn, its colour and its offset from the text.
class TShadow : public TPersistent {
public:
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    TColor Color() const { return color_; }
    void SetColor(TColor Value);
    int OffsetLeft() const { return offsetLeft_; }
    void SetOffsetLeft(int Value);
    int OffsetTop() const { return offsetTop_; }
    void SetOffsetTop(int Value);

    // Copies the four values of another TShadow and reports one change; OnChange stays.
    void Assign(TPersistent* Source) override;

    TNotifyEvent OnChange;

private:
    void Changed();

    bool visible_ = true;
    TColor color_ = clSilver;
    int offsetLeft_ = 1;
    int offsetTop_ = 1;
};

class TShadowLabel : public TLabel {
public:
    explicit TShadowLabel(TComponent* AOwner);
    ~TShadowLabel() override;

    TEllipsis Ellipsis() const { return ellipsis_; }
    void SetEllipsis(TEllipsis Value);
    // An opaque label paints off screen and shows the result in one copy; takes effect at the
    // next paint.
    bool Flickerless = true;
    bool GradateVert() const { return gradateVert_; }
    void SetGradateVert(bool Value);
    bool Gradation() const { return gradation_; }
    void SetGradation(bool Value);
    TColor GradationColor() const { return gradationColor_; }
    void SetGradationColor(TColor Value);
    TShadow* Highlight() const { return highlight_.get(); }
    void SetHighlight(TShadow* Value);
    TShadow* Shadow() const { return shadow_.get(); }
    void SetShadow(TShadow* Value);
    TTextGradation TextGradation() const { return textGradation_; }
    void SetTextGradation(TTextGradation Value);
    TColor TextGradationColor() const { return textGradationColor_; }
    void SetTextGradationColor(TColor Value);
    TColor TextMidColor() const { return textMidColor_; }
    void SetTextMidColor(TColor Value);

protected:
    void Paint() override;

    // Fills the whole bitmap with a gradation, the start colour at the top (vertical) or the
    // left, one colour per row or column.
    virtual void GradateBitmap(TBitmap& Bitmap, TColor StartColor, TColor EndColor, bool Vertical);
    // The same gradation over a rectangle of a canvas, computed in a reduced bitmap that is
    // stretched over it.
    void GradateRect(TCanvas& Canvas, const RECT& Rect, TColor StartColor, TColor EndColor,
                     bool Vertical);

private:
    void ShadowChanged(TObject* Sender);
    // The DrawText format of every pass: the label's own bits plus the ellipsis.
    UINT DrawFlags() const;
    // Measures the text, places it by Layout and draws the shadow, highlight and text passes.
    void PaintText(TCanvas& Target, const std::string& Text, UINT Flags);

    TEllipsis ellipsis_ = elNone;
    bool gradateVert_ = false;
    bool gradation_ = false;
    TColor gradationColor_ = clBlue;
    std::unique_ptr<TShadow> highlight_;
    std::unique_ptr<TShadow> shadow_;
    TTextGradation textGradation_ = tgNone;
    TColor textGradationColor_ = clMaroon;
    TColor textMidColor_ = clNavy;
};
