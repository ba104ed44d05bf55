# Windows-only parts of the build (resources, static image libraries); empty
# for the Linux build.
