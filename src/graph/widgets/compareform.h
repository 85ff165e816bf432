#pragma once
// The compare window: shows the picture a CompareComposition builds from its members'
// layers and hands the composition its pointer events, resizes and closing. It draws no
// curve itself. Copy and print use the composed picture as it is.
//
// How the frame uses it (user-interface thread):
//   auto *w = new TCompareForm(host);    // host: the compare's tree record and members
//   w->setWindowTitle(caption);          // the compare node's text
//   w->Open();                           // colours assigned, composing from now on
//   on a member's drawing notification: w->MemberDrawn(&canvas);
//   on activation: w->ActivationChanged(true/false)

#include "baseform.h"
#include "graph/compare/comparecomposition.h"

#include <QWidget>

namespace runscope {

class TCompareImage : public QWidget {
    Q_OBJECT
public:
    TCompareImage(CompareComposition &composition, QWidget *parent);

protected:
    // Every event runs under the guard of the window's actions.
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

Q_SIGNALS:
    // A button was pressed (before the members get it).
    void pressed();

private:
    void applyShape();

    CompareComposition &m_composition;
    EventGuard m_guard;
};

class TCompareForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TCompareForm(CompareHost &host, QWidget *parent = nullptr);
    ~TCompareForm() override;

    void Open() { m_composition.Open(); }
    void MemberDrawn(const GraphCanvas *window) { m_composition.MemberDrawn(window); }
    void ActivationChanged(bool gaining);

    // TBaseForm
    bool IsCompareWindow() const override { return true; }
    UserPorts *eventPorts() override { return m_composition.ports(); }
    QImage CopyPicture() override { return Picture(); }
    void CopyToClipboard() override;
    bool PrintPage() override;
    // The picture Copy puts on the clipboard.
    QImage Picture() const { return m_composition.picture(); }

    CompareComposition &composition() { return m_composition; }
    TCompareImage *ImageControl() const { return m_image; }

Q_SIGNALS:
    // A press wants this window to be the active child.
    void activationWanted();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    CompareHost &m_host;
    CompareComposition m_composition;
    TCompareImage *m_image;
};

} // namespace runscope
