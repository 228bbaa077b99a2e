#pragma once

#include "EditMask.h"

#include <QFont>
#include <QLineF>
#include <QPointF>
#include <QString>
#include <vector>

// One row of ClientParamReport: a picked contact's value for one picked field
// type. Rows of one contact stand together, in the order they are printed.
struct ReportRow
{
    qint64 idClient = 0;
    QString client;
    QString phone; // as stored; the layout puts it through the phone mask
    QString paramDescr;
    QString value;
};

enum class ReportFontRole
{
    Title, // Arial 20 bold
    ClientName, // Arial 12 bold
    PhoneLabel, // Arial 12 regular
    Phone, // Arial 12 bold
    FieldName, // Arial 10 bold
    FieldValue, // Arial 10 regular
    PageFooter, // Arial 10 regular, the report's base font
};

enum class ReportBandKind
{
    Title,
    GroupHeader,
    Detail,
    GroupFooter,
    PageFooter,
};

// Everything below is in millimetres from the paper's top-left corner.

// One line of text; topLeft is the top of its line box, width its natural width.
struct ReportText
{
    ReportFontRole font = ReportFontRole::PageFooter;
    QPointF topLeft;
    qreal width = 0;
    QString text;
};

struct ReportLine
{
    QLineF line;
};

struct ReportBand
{
    ReportBandKind kind = ReportBandKind::Detail;
    qreal top = 0;
    qreal height = 0;
    int row = -1; // the row a group header or detail band prints, else -1
};

struct ReportPage
{
    int number = 1;
    std::vector<ReportBand> bands;
    std::vector<ReportText> texts;
    std::vector<ReportLine> lines;
};

// The fixed page and band geometry of the report, in millimetres.
namespace ReportGeometry {
inline constexpr qreal pageWidth = 210.0;
inline constexpr qreal pageHeight = 297.0;
inline constexpr qreal margin = 7.62;
inline constexpr qreal bandLeft = margin;
inline constexpr qreal bandWidth = 194.47;
inline constexpr qreal contentTop = margin;
inline constexpr qreal titleHeight = 13.89;
inline constexpr qreal titleTop = 1.32;
inline constexpr qreal headerHeight = 7.28;
inline constexpr qreal clientLeft = 1.98;
inline constexpr qreal headerTextTop = 0.66;
inline constexpr qreal telLeft = 74.08;
inline constexpr qreal phoneLeft = 80.70;
inline constexpr qreal shapeLeft = 2.12;
inline constexpr qreal shapeTop = 6.09;
inline constexpr qreal shapeWidth = 108.21;
inline constexpr qreal shapeHeight = 17.73;
inline constexpr qreal detailHeight = 9.26;
inline constexpr qreal descrLeft = 2.65;
inline constexpr qreal valueLeft = 4.63;
inline constexpr qreal valueTop = 3.97;
inline constexpr qreal groupFooterHeight = 3.97;
inline constexpr qreal pageFooterHeight = 6.61;
inline constexpr qreal pageFooterTextLeft = 2.65;
inline constexpr qreal pageFooterTextTop = 1.32;
inline constexpr qreal pageFooterTop = pageHeight - margin - pageFooterHeight;
inline constexpr qreal lineWidth = 0.2;
// Layout units: fonts are sized in whole pixels of this unit, so one size
// holds on every device and the printed text measures what the layout did.
inline constexpr qreal unitsPerMm = 100.0;
} // namespace ReportGeometry

// The report's font for a role, sized for layout units (see ReportGeometry).
// Arial where it is installed, else Liberation Sans, which has Arial's metrics.
QFont reportFont(ReportFontRole role);

// Lays out the grouped report over rows, without any window: A4 portrait,
// a title band on the first page, a group header before each contact's rows
// (a group is a run of rows of one IdClient), a detail band per row, a gap
// after each group and "Page n" at the foot of every page. Long texts wrap
// within the band and grow it; a detail band is never split across pages and
// a group header stays with its first detail band. A plain value class; needs
// a QGuiApplication for the fonts; any thread that may use fonts.
class ReportLayout
{
public:
    explicit ReportLayout(EditMask phoneMask = EditMask());

    std::vector<ReportPage> layOut(const QString& title, const std::vector<ReportRow>& rows) const;

private:
    EditMask m_phoneMask;
};
