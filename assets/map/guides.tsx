<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="guides" tilewidth="20" tileheight="20" tilecount="2" columns="2">
 <image source="guides.png" width="40" height="20"/>
</tileset>
