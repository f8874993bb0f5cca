/*
 * Calls to GL go through a table of function pointers that is generated from a single list, so the
 * members and the code that loads them can't drift apart. The list macro takes another macro X and
 * applies it to each pair of pointer type and name; the struct here expands it into members, and
 * Load expands it again into lookups. To use a further GL function, add one pair with its name
 * written without the gl prefix. A table has to be loaded before a call is made through it, and
 * HOST_GL_CHECK can then follow GL calls to report errors.
 */
#pragma once

#include <GL/glcorearb.h>

namespace host::gl {

// Every GL entry point the host layer uses, loaded once per context through the window's loader. Listing them here
// keeps the GL surface the layer depends on in one place.
#define HOST_GL_FUNCTIONS(X)                                       \
    X(PFNGLGETERRORPROC, GetError)                                 \
    X(PFNGLGETSTRINGPROC, GetString)                               \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                           \
    X(PFNGLENABLEPROC, Enable)                                     \
    X(PFNGLDISABLEPROC, Disable)                                   \
    X(PFNGLFINISHPROC, Finish)                                     \
    X(PFNGLFLUSHPROC, Flush)                                       \
    X(PFNGLFENCESYNCPROC, FenceSync)                               \
    X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)                     \
    X(PFNGLDELETESYNCPROC, DeleteSync)                             \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                           \
    X(PFNGLVIEWPORTPROC, Viewport)                                 \
    X(PFNGLDEPTHRANGEPROC, DepthRange)                             \
    X(PFNGLSCISSORPROC, Scissor)                                   \
    X(PFNGLCLEARPROC, Clear)                                       \
    X(PFNGLCLEARCOLORPROC, ClearColor)                             \
    X(PFNGLCLEARDEPTHPROC, ClearDepth)                             \
    X(PFNGLCLEARSTENCILPROC, ClearStencil)                         \
    X(PFNGLCOLORMASKPROC, ColorMask)                               \
    X(PFNGLDEPTHMASKPROC, DepthMask)                               \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                               \
    X(PFNGLCULLFACEPROC, CullFace)                                 \
    X(PFNGLFRONTFACEPROC, FrontFace)                               \
    X(PFNGLPOLYGONMODEPROC, PolygonMode)                           \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)               \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, BlendEquationSeparate)       \
    X(PFNGLBLENDCOLORPROC, BlendColor)                             \
    X(PFNGLPROVOKINGVERTEXPROC, ProvokingVertex)                   \
    X(PFNGLGENTEXTURESPROC, GenTextures)                           \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                     \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                           \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                       \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                             \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                       \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                       \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                     \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                           \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                     \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                           \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)               \
    X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf)               \
    X(PFNGLSAMPLERPARAMETERFVPROC, SamplerParameterfv)             \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                   \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)             \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                   \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)         \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)   \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)     \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                   \
    X(PFNGLDRAWBUFFERPROC, DrawBuffer)                             \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                             \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                 \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)           \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                 \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)           \
    X(PFNGLREADPIXELSPROC, ReadPixels)                             \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                             \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                       \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                             \
    X(PFNGLBUFFERDATAPROC, BufferData)                             \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                   \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)             \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                   \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)   \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray) \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)           \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                     \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                             \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex)     \
    X(PFNGLCREATESHADERPROC, CreateShader)                         \
    X(PFNGLDELETESHADERPROC, DeleteShader)                         \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                         \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                       \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                           \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                 \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                       \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                       \
    X(PFNGLATTACHSHADERPROC, AttachShader)                         \
    X(PFNGLDETACHSHADERPROC, DetachShader)                         \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                           \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                         \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)               \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                             \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)             \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                               \
    X(PFNGLUNIFORM1IVPROC, Uniform1iv)                             \
    X(PFNGLUNIFORM3IVPROC, Uniform3iv)                             \
    X(PFNGLUNIFORM4IVPROC, Uniform4iv)                             \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                               \
    X(PFNGLUNIFORM2FVPROC, Uniform2fv)                             \
    X(PFNGLUNIFORM3FVPROC, Uniform3fv)                             \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                             \
    X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                 \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)

// The members start null and calling one before Load has set it is undefined behaviour. When Load
// returns false, the functions it found are set and the missing ones are null, so the table is not
// fit for use as a whole. Each member has the GL name less its prefix, so glFlush is called as
// gl.Flush(). Copying the struct copies the pointers only. FramePacer keeps a reference to its
// table and calls DeleteSync through it in its destructor, so the table has to outlive such users.
struct Functions {
// X(PFNGLFLUSHPROC, Flush) becomes PFNGLFLUSHPROC Flush = nullptr; here. The semicolon belongs to
// this macro because the list puts no separator between its entries. The macro is undefined again
// right after use, which keeps it out of the files that include this header.
#define HOST_GL_DECLARE(type, name) type name = nullptr;
    // Whatever is listed is also required: Load fails when the loader returns null for any entry.
    // A function that some drivers may lack, and that the caller could do without, therefore
    // doesn't fit in this list.
    HOST_GL_FUNCTIONS(HOST_GL_DECLARE)
#undef HOST_GL_DECLARE

    // Fills every entry through the loader; false (with the missing names logged) when one is absent.
    bool Load(void* (*loader)(void* context, const char* name), void* context);
};

// Logs every pending GL error with the place it was noticed; returns true when there was none.
bool CheckErrors(const Functions& gl, const char* file, int line);
// Stands in for CheckErrors when NDEBUG is defined, so HOST_GL_CHECK yields a bool in both builds
// and can be used as a statement or inside a condition. It is inline because the header may be
// included by many source files.
inline bool NoCheck() { return true; }

}  // namespace host::gl

// Error checks after GL calls, with file and line, in debug builds only.
#ifdef NDEBUG
#define HOST_GL_CHECK(functions) ::host::gl::NoCheck()
#else
#define HOST_GL_CHECK(functions) ::host::gl::CheckErrors((functions), __FILE__, __LINE__)
#endif
