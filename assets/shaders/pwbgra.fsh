// Draws a texture whose bytes are in BGRA order (decoded video frames) uploaded as RGBA: red and
// blue are swapped back, then tinted by the vertex colour. The program supplies the precision
// header and DK_Texture0.
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = v_fragmentColor * texture2D(DK_Texture0, v_texCoord).bgra;
}
