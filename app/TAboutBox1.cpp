/*
 * A modal, fixed-size about dialog: logo, title, version lines, notice and two mail addresses laid
 * out in nested box and grid layouts. The logo and the addresses are plain labels. The dialog
 * filters their mouse events and, on a left-button release, opens a web or mailto address through
 * shell(). Each handler runs inside guarded. When shown, the dialog centres itself on its screen.
 */
#include "TAboutBox1.h"

#include "FramePictures.h"
#include "Guard.h"
#include "Maker.h"
#include "Shell.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// Same colour values as the splash face's top gradient stop in FramePictures, so both faces match.
const QColor TAboutBox1::kFaceColour(89, 172, 214);

namespace {

constexpr int kTextPixels = 13;

// A pixel size, not a point size, keeps the labels the same height in pixels on every screen.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int pixels = kTextPixels)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setPixelSize(pixels);
    label->setFont(font);
    return label;
}

// Only looks like a link: underline, blue text and a hand cursor. The label's text is the address
// itself, which the click handlers later read to build the mailto: address.
QLabel* makeLink(QWidget* parent, const char* name, const char* address)
{
    QLabel* link = makeLabel(parent, name, QString::fromLatin1(address));
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    QPalette palette = link->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    link->setPalette(palette);
    link->setCursor(Qt::PointingHandCursor);
    return link;
}

// setFamilies gives a fallback order; the first family installed on the system is used.
QFont titleFont(const QStringList& families, int pixels, QFont::Weight weight)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

TAboutBox1::TAboutBox1(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutBox1"));
    setWindowTitle(QStringLiteral("About"));
    setModal(true);
    setAutoFillBackground(true);
    QPalette face = palette();
    face.setColor(QPalette::Window, kFaceColour);
    setPalette(face);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(makerLogo(64));
    Image1->setFixedSize(64, 64);
    Image1->setToolTip(QString::fromLatin1(maker::webSite));
    Image1->setCursor(Qt::PointingHandCursor);
    // Mouse events on the logo go to this dialog's eventFilter, which turns a release into a
    // click.
    Image1->installEventFilter(this);

    QLabel* label1 = makeLabel(this, "Label1", QStringLiteral("Orvanta"));
    label1->setFont(titleFont({ QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif") }, 43,
                              QFont::Bold));
    QPalette maroonText = label1->palette();
    maroonText.setColor(QPalette::WindowText, QColor(128, 0, 0));
    label1->setPalette(maroonText);
    QLabel* label2 = makeLabel(this, "Label2", QStringLiteral("Light"));
    label2->setFont(
        titleFont({ QStringLiteral("Arial Black"), QStringLiteral("Liberation Sans") }, 24, QFont::Black));

    QLabel* label3 = makeLabel(this, "Label3", QStringLiteral("Version:  3.02"));
    QLabel* label4 = makeLabel(this, "Label4", QStringLiteral("Released: 09.08.03"));

    QLabel* notice = makeLabel(this, "laNotice", QString::fromLatin1(maker::notice));
    notice->setAlignment(Qt::AlignHCenter);
    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);

    laSupport = makeLink(this, "laSupport", maker::supportMail);
    laSupport->installEventFilter(this);
    laAuthor = makeLink(this, "laAuthor", maker::authorMail);
    laAuthor->installEventFilter(this);

    auto* btClose = new QPushButton(QStringLiteral("Close"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setDefault(true);
    // The handler runs inside guarded, so an exception it throws is not carried back into the
    // signal's emitter.
    connect(btClose, &QPushButton::clicked, this, [this] { guarded([this] { btCloseClick(); }); });

    // "Light" sits under the end of "Orvanta".
    auto* name = new QVBoxLayout;
    name->setSpacing(0);
    name->addWidget(label1, 0, Qt::AlignLeft);
    name->addWidget(label2, 0, Qt::AlignRight);
    auto* nameColumn = new QHBoxLayout;
    nameColumn->addLayout(name);
    nameColumn->addStretch();
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addLayout(nameColumn);
    texts->addSpacing(6);
    texts->addWidget(label3);
    texts->addWidget(label4);
    texts->addStretch();
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto* links = new QGridLayout;
    links->setHorizontalSpacing(2);
    links->addWidget(makeLabel(this, "Label5", QStringLiteral("Support: ")), 0, 0, Qt::AlignRight);
    links->addWidget(laSupport, 0, 1, Qt::AlignLeft);
    links->addWidget(makeLabel(this, "Label6", QStringLiteral("Author: ")), 1, 0, Qt::AlignRight);
    links->addWidget(laAuthor, 1, 1, Qt::AlignLeft);
    links->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->addLayout(top);
    layout->addSpacing(10);
    layout->addWidget(notice);
    layout->addWidget(bevel);
    layout->addSpacing(4);
    layout->addLayout(links);
    layout->addSpacing(8);
    layout->addWidget(btClose, 0, Qt::AlignHCenter);
    // A dialog border: the content decides the size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TAboutBox1::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on release of the left button only. The event is then still passed to the base filter,
    // so the label also gets it.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Image1)
            guarded([this] { Image1Click(); });
        else if (watched == laSupport)
            guarded([this] { laSupportClick(); });
        else if (watched == laAuthor)
            guarded([this] { laAuthorClick(); });
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox1::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs after the base showEvent, when the fixed-size layout has set the dialog's size. A null
    // screen leaves the position unchanged.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TAboutBox1::Image1Click()
{
    shell().open(QString::fromLatin1(maker::webSite));
}

void TAboutBox1::laSupportClick()
{
    // The label's own text supplies the address, so changing the displayed address also changes
    // the mail target.
    shell().open(QStringLiteral("mailto:") + laSupport->text());
}

void TAboutBox1::laAuthorClick()
{
    shell().open(QStringLiteral("mailto:") + laAuthor->text());
}

void TAboutBox1::btCloseClick()
{
    // Closing a modal dialog ends its exec(), so control returns to whoever opened it.
    close();
}
