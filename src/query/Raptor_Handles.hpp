/*
 * Gives each raptor C object type a std::unique_ptr alias whose deleter calls that type's raptor
 * free function, so the object is released when the pointer is reset or leaves scope.
 */
#pragma once

#include <memory>
#include <raptor2/raptor2.h>

namespace varnelo::rdf {

// Owning handles for raptor's objects, so every exit path frees them.
template <class T, void (*Free)(T*)> struct RaptorDeleter {
    // unique_ptr calls its deleter only for a non-null pointer, so Free never receives null from
    // here.
    void operator()(T* p) const { Free(p); }
};

using RaptorWorld = std::unique_ptr<raptor_world, RaptorDeleter<raptor_world, raptor_free_world>>;
using RaptorParser =
    std::unique_ptr<raptor_parser, RaptorDeleter<raptor_parser, raptor_free_parser>>;
using RaptorSerializer =
    std::unique_ptr<raptor_serializer, RaptorDeleter<raptor_serializer, raptor_free_serializer>>;
using RaptorIostream =
    std::unique_ptr<raptor_iostream, RaptorDeleter<raptor_iostream, raptor_free_iostream>>;
using RaptorUri = std::unique_ptr<raptor_uri, RaptorDeleter<raptor_uri, raptor_free_uri>>;
using RaptorStatement =
    std::unique_ptr<raptor_statement, RaptorDeleter<raptor_statement, raptor_free_statement>>;

} // namespace varnelo::rdf
