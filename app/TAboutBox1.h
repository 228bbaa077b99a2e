#pragma once

#include <QDialog>

class QLabel;

// "About": the program's name, version and release date, the maker's notice
// and links. The main window creates one per opening, shows it modally and
// destroys it. Its links go to the desktop through the shell seam. F1 does
// nothing here. UI thread only.
class TAboutBox1 : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox1(QWidget* parent = nullptr);

    static const QColor kFaceColour;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Image1Click();
    void laSupportClick();
    void laAuthorClick();
    void btCloseClick();

    QLabel* Image1 = nullptr;
    QLabel* laSupport = nullptr;
    QLabel* laAuthor = nullptr;
};
