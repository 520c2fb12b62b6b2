// The grid's block paste against a second implementation: the paste as
// described, one row insertion per line, on a grid of the same shape. Both
// end with the same cells, rows, current cell and editor text. Shared by
// the paste tests, the fuzz target and its seeded test.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "base/NanInf.h"
#include "ui/GridFakes.h"
#include "ui/grid/GridModel.h"

namespace gridpaste {

// An editor that refuses the value "x".
class CheckingEditor : public gridfake::Editor {
public:
    bool Validate() override { return Text() != "x"; }
};

// Cells of a fixed grid whose rows and columns can be added at the end (up
// to a limit) and removed again; every insertion is counted.
class GrowingHost : public gridfake::Host {
public:
    bool InsertRows(int row, int count, bool, double) override
    {
        ++rowInsertions;
        if (!model || row != model->rowCount || model->rowCount + count > maxRows)
            return false;
        model->SetRowLimit(model->rowCount + count);
        return true;
    }
    bool DeleteRows(int row, int count) override
    {
        if (!model || row + count != model->rowCount)
            return false;
        model->SetRowLimit(model->rowCount - count);
        return true;
    }
    bool InsertColumns(int column, int count, bool, double) override
    {
        if (!model || column != model->columnCount + 1 || model->columnCount + count > maxColumns)
            return false;
        model->SetEditor(nullptr, model->columnCount + count, 0);
        return true;
    }

    GridModel* model = nullptr;
    int maxRows = 1 << 20;
    int maxColumns = 0;
    int rowInsertions = 0;
};

// A grid of `columns` columns and `rows` rows, at (row, column).
struct PasteGrid {
    PasteGrid(int rows, int columns, int row, int column) : model(host, rows, 0, 0, 0, 0)
    {
        host.model = &model;
        model.SetEditor(&editor, columns, 0);
        model.FirstPaintSetup(0, 0, 400, 215, GridModel::PartSizes{});
        model.SetCurrentCell(row, column - 1);
    }
    std::string Cell(int row, int column)
    {
        auto it = host.cells.find({row, column});
        return it == host.cells.end() ? "" : gridfake::CellText(it->second);
    }

    GrowingHost host;
    CheckingEditor editor;
    GridModel model;
};

// The paste as described, one row insertion per line.
inline void NaivePaste(GridModel& m, GridHost& host, GridEditor& e, const std::string& t)
{
    const auto isSep = [](char c) { return c == '\t' || c == '\r' || c == '\n'; };
    const int s = m.currentColumn;
    int b = m.CurrentRow();
    bool skip = false, mayAdd = true;
    size_t i = 0;
    for (;;) {
        while (i < t.size() && t[i] == ' ')
            ++i;
        const size_t begin = i;
        while (i < t.size() && !isSep(t[i]))
            ++i;
        if (!skip && i > begin && m.currentColumn) {
            e.Set(t.substr(begin, i - begin));
            e.SetModified(true);
        }
        if (i >= t.size())
            return;
        const char sep = t[i++];
        if (sep != '\t' && i < t.size() && (t[i] == '\r' || t[i] == '\n') && t[i] != sep)
            ++i;
        if (i >= t.size() || !m.ValidateEditor())
            return;
        if (sep == '\t') {
            if (skip || m.NextColumn())
                continue;
            m.StoreEditor();
            if (mayAdd && host.InsertColumns(m.currentColumn + 1, 1, true, NanValue()) && m.NextColumn())
                continue;
            skip = true;
            mayAdd = false;
            continue;
        }
        const int reached = m.currentColumn;
        m.SetCurrentCell(b + 1, s - 1);
        if (m.CurrentRow() != b + 1) {
            if (!host.InsertRows(b + 1, 1, true, NanValue())) {
                m.SetCurrentCell(b, reached - 1);
                return;
            }
            m.InvalidateAll();
            m.SetCurrentCell(b + 1, s - 1);
        }
        skip = false;
        ++b;
    }
}

// The shape of one comparison: the grid's rows and columns, the cell the
// paste starts at (column counted from 1), and how far it may grow.
struct PasteShape {
    int rows = 3, columns = 2, row = 1, column = 1;
    int maxRows = 1 << 20, maxColumns = 0;
};

// Pastes text into two grids of the shape, batched and line by line; true
// when they agree in everything a user sees.
inline bool BatchedEqualsLineByLine(const std::string& text, const PasteShape& shape)
{
    PasteGrid batched(shape.rows, shape.columns, shape.row, shape.column);
    PasteGrid naive(shape.rows, shape.columns, shape.row, shape.column);
    for (PasteGrid* g : {&batched, &naive}) {
        g->host.maxRows = shape.maxRows;
        g->host.maxColumns = shape.maxColumns;
    }
    batched.model.PasteBlockText(text);
    NaivePaste(naive.model, naive.host, naive.editor, text);
    std::map<std::pair<int, int>, std::string> a, b;
    for (const auto& [at, data] : batched.host.cells)
        a[at] = gridfake::CellText(data);
    for (const auto& [at, data] : naive.host.cells)
        b[at] = gridfake::CellText(data);
    return batched.model.rowCount == naive.model.rowCount && batched.model.CurrentRow() == naive.model.CurrentRow() &&
           batched.model.currentColumn == naive.model.currentColumn && batched.editor.Text() == naive.editor.Text() &&
           batched.editor.modified == naive.editor.modified && a == b;
}

}  // namespace gridpaste
