// A main window with the MDI client and plain document windows, for the
// tests of the client's choosers and layer picks.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <string>

#include "app/Quelmo.h"
#include "shell/DMDIChild.h"

// Global names: the header is included once per batch of test files.
class FixtureChild : public DMDIChild {
public:
    FixtureChild(QWidget* client, const std::string& title, int32_t id)
        : DMDIChild(client, title, id, new QLabel("Ansicht"))
    {
    }
};

// The main window shown with the client in its middle.
struct ClientWindow {
    ClientWindow()
    {
        main.setCentralWidget(client);
        main.resize(800, 600);
        main.show();
    }
    FixtureChild* Open(int32_t id, const std::string& title, uint16_t layers = 0)
    {
        auto* c = new FixtureChild(client, title, id);
        c->SetLayerMask(layers);
        c->resize(200, 150);
        c->show();
        client->setActiveSubWindow(c);
        return c;
    }

    QMainWindow main;
    Quelmo* client = new Quelmo;
};
