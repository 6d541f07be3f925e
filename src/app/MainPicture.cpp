// The clock window's background picture and the commands that size the window after it.

#include "app/Main.h"

#include "toolkit/GraphicFiles.h"
#include "toolkit/Jpeg.h"

#include <exception>
#include <memory>
#include <utility>

void TfrmMain::ImageLoad()
{
    std::unique_ptr<TGraphic> picture = NewGraphicForFile(BackgroundFileName);
    if (!picture)
        return;
    // A photograph is kept only as fine as the window shows it; the sizing commands still get its
    // own size, and a larger window has it decoded again.
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(picture.get()))
        jpeg->SetShownSize(Image1->ScaledClientRect().right, Image1->ScaledClientRect().bottom);
    std::exception_ptr error;
    try {
        picture->LoadFromFile(BackgroundFileName);
    } catch (...) {
        error = std::current_exception();
    }
    // A failed load leaves the picture object empty: the window shows no picture and the natural
    // size becomes 0 x 0.
    ImageWidth = picture->Width();
    ImageHeight = picture->Height();
    // Handed over: a decoded picture is not copied a second time.
    Image1->Picture()->TakeGraphic(std::move(picture));
    if (error)
        std::rethrow_exception(error);
}

void TfrmMain::pomBGCClick(TObject*)
{
    OpenPictureDialog1->SetFileName(BackgroundFileName);
    RunModal([this] {
        if (!OpenPictureDialog1->Execute())
            return;
        BackgroundFileName = OpenPictureDialog1->FileName();
        try {
            ImageLoad();
        } catch (const std::exception&) {
            // The window keeps the empty picture; the default name is tried at the next start.
            BackgroundFileName = "QIM.BMP";
        }
    });
}

void TfrmMain::pomGSAClick(TObject*)
{
    SetClientWidth(ImageWidth);
    SetClientHeight(ImageHeight);
}

void TfrmMain::pom75Click(TObject*)
{
    // Divided before multiplied: 643 gives 480, not 482.
    SetClientWidth(ImageWidth / 4 * 3);
    SetClientHeight(ImageHeight / 4 * 3);
}

void TfrmMain::pomHalfClick(TObject*)
{
    SetClientWidth(ImageWidth / 2);
    SetClientHeight(ImageHeight / 2);
}
