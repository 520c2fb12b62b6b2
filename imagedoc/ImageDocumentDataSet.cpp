// The shown data set of an image document and the box of an image error.
#include "imagedoc/ImageDocument.h"

#include <new>

#include "base/Errors.h"

void ImageDocument::ShowDataSetArray(int32_t n, const Arry& image, const std::string& name)
{
    // The shared copy is made before any member changes; after the swap, held releases the
    // previous array on return.
    Arry held;
    held.InitCopy(image, image.ElemType(), ArryCopyMode::Share);
    source_.dataSetArray.Swap(held);
    source_.dataSetImage = &source_.dataSetArray;
    source_.dataSetIndex = n;
    source_.dataSetName = name;
    ListChanged(SourceDataSet);
    Redraw(true);
}

void ImageDocument::ReportImageError(std::exception_ptr error) const
{
    std::string text;
    try {
        // Rethrowing lets the handlers sort the error by type, so the pointer must not be null.
        // Memory exhaustion and unknown types leave the text empty.
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
    } catch (const AnyError& e) {
        text = e.What();
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
    }
    ReportError(text.c_str());
}
